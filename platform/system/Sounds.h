#pragma once
// Sounds. Every PlaySound and every beep is recorded in an in-process log that tests
// read. A sound file plays only where a player exists (paplay or aplay on the PATH,
// not under Qt's offscreen platform, not with WDL_SOUND=0); playing never blocks the
// caller for long and never fails the call. The wave-out volume is kept in the
// registry (HKEY_LOCAL_MACHINE\Platform, "Volume"; default 0xFFFFFFFF).
#include "CString.h"
#include "DeviceLibrary.h"
#include "winbase.h"

#include <vector>

#ifndef SND_SYNC
#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u
#define SND_ALIAS 0x00010000u
#define SND_FILENAME 0x00020000u
#endif

BOOL PlaySound(LPCWSTR sound, HMODULE module, DWORD flags);
inline BOOL PlaySoundW(LPCWSTR s, HMODULE m, DWORD f) { return PlaySound(s, m, f); }
BOOL sndPlaySound(LPCWSTR sound, UINT flags);

using MMRESULT = UINT;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
#ifndef MMSYSERR_NOERROR
#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_INVALPARAM 11u
#endif
// Device 0 (a NULL HWAVEOUT) is the device's one wave-out device.
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

namespace platform {

struct SoundEvent {
    enum Kind { Play, Beep } kind;
    CString sound;    // PlaySound: the sound as given (a device path); Beep: empty
    DWORD flags = 0;  // PlaySound: its flags; Beep: the MessageBeep type
};

// The framework's MessageBeep comes here (the window layer forwards it).
void SystemBeep(UINT type);

std::vector<SoundEvent> SoundLog();
void ClearSoundLog();

} // namespace platform
