#pragma once
// The log settings' say on the day logs' size: the four-field head's size
// choice and delete switch, handed out by ReadLogEnv (common/DailyLog.h) as
// it reads the head; the log viewer's size watch takes them, other programs
// ignore them.
namespace sx {

inline constexpr const char16_t* kLogSettingsPath = u"\\SHELVXGYO\\SXI\\logenv41.txt";
inline constexpr const char16_t* kLogFolder = u"\\SHELVXGYO\\SXLGS41";

struct LogSizeSettings {
    int sizeChoice = 1; // 0 to 4; any other value read counts as 1
    bool deleteOldest = false;
};
LogSizeSettings& CurrentLogSizeSettings();

// The limit in KB of a size choice: 512, 1024, 2048, 5120, 10240; else 1024.
int LogSizeLimitKb(int sizeChoice);

} // namespace sx
