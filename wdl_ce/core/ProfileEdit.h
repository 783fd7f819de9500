#pragma once
// A settings edit loaded from the profile. Enter stores what the user typed; an edit that
// still shows what was loaded stores the loaded value itself, so that a value longer
// than the edit's column (from the settings file) is never cut.
#include "CString.h"

class CVellDBEdit;

class ProfileEdit {
public:
    // Shows the value in the edit (and its column).
    void Load(CVellDBEdit& edit, const CString& value);
    // The value to store: the loaded one when the edit's text is unchanged, else the text.
    CString Value(CVellDBEdit& edit) const;

private:
    CString m_stored;
    CString m_shown;
};
