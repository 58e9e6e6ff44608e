#include "core/filewriter.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using testsupport::fileBytes;

class TestFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesWhole();
    void linkReplacedNotFollowed();
    void failureNamesTheReason_data();
    void failureNamesTheReason();
};

void TestFileWriter::replacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QString why;
    QVERIFY(writeFileAtomically(path, "new\r\n", &why));
    QCOMPARE(fileBytes(path), QByteArray("new\r\n"));
    struct stat mode
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &mode), 0);
    QCOMPARE(mode.st_mode & 0777, 0640u);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Source.txt")});
}

void TestFileWriter::linkReplacedNotFollowed()
{
    // A link planted at the file's path: the write replaces the link and leaves its target.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QFile precious(target);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    QVERIFY(QFile::link(target, path));
    QString why;
    QVERIFY(writeFileAtomically(path, "names\r\n", &why));
    QCOMPARE(fileBytes(target), QByteArray("keep me"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(fileBytes(path), QByteArray("names\r\n"));
}

void TestFileWriter::failureNamesTheReason_data()
{
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder in the file's place")
        << QStringLiteral("taken") << QStringLiteral("Is a directory");
    QTest::newRow("a folder that does not exist")
        << QStringLiteral("missing/file") << QStringLiteral("No such file or directory");
}

void TestFileWriter::failureNamesTheReason()
{
    QFETCH(QString, inside);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    QString why;
    QVERIFY(!writeFileAtomically(dir.filePath(inside), "x", &why));
    QCOMPARE(why, reason);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("taken")});
}

QTEST_APPLESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
