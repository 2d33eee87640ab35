// The product this program removes: its services, files, folder and its entry
// among the installed programs. Paths are relative to the Program Files folder
// that a 32-bit program sees.
#pragma once

inline constexpr const wchar_t* kMainServiceName = L"Pavlar82";
inline constexpr const wchar_t* kSentinelServiceName = L"Pavlar82Sentinel";
inline constexpr const wchar_t* kProductFolder = L"Keepcase\\";
inline constexpr const wchar_t* kProductFiles[] = {L"Keepcase\\Pavlar.exe", L"Keepcase\\PavlarSentinel.exe",
                                                   L"Keepcase\\libeay32.dll", L"Keepcase\\ssleay32.dll"};
inline constexpr const wchar_t* kFolderMask = L"*.*";
// The uninstaller's program file, inside the product folder.
inline constexpr const wchar_t* kUninstallerFile = L"uninstall.exe";
inline constexpr const wchar_t* kServerExecutable = L"Pavlar.exe";
inline constexpr const wchar_t* kUninstallerBaseName = L"uninstall";

inline constexpr const wchar_t* kUninstallParentKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const wchar_t* kProductKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane Suite";
inline constexpr const wchar_t* kProductKeyName = L"Corvane Suite";

inline constexpr int kDeleteAttemptsPerFile = 200;
inline constexpr unsigned kPauseAfterFoundFileMs = 200;
