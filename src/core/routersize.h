#pragma once

// The router's size as the panel sees it: numbered sources and destinations, switched on levels.
inline constexpr int kLevelCount = 8;
inline constexpr int kNumberCount = 1024; // sources, and destinations, of one router
