# Run by CPack once the zip's files are staged and stripped: signs its programs and the libraries
# shipped with them.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll")
if(programs)
    execute_process(COMMAND "${CPACK_RTR_SIGN_SCRIPT}" ${programs} RESULT_VARIABLE signed)
    if(NOT signed EQUAL 0)
        message(FATAL_ERROR "the programs in the zip could not be signed")
    endif()
endif()
