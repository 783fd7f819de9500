// The on-screen keys as the X tests find them: a key's centre on the device screen by its
// label or its place, and whether a screenshot shows it drawn (the keyboards are the
// program's own constant data).
#pragma once

#include "VellKeyboard.h"

#include <QImage>

#include <utility>

using Point = std::pair<int, int>;

Point KeyCentre(const CVellKeyboard& kb, const CVellKey& k);
// The key of this label (a test failure when the keyboard has none).
Point Key(const CVellKeyboard& kb, const wchar_t* label);
// A key of this label is drawn as a key: its frame's left edge black, white inside.
bool KeyDrawn(const QImage& s, const CVellKeyboard& kb, const wchar_t* label);
