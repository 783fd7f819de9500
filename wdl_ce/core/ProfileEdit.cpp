/*
 * Remembers the loaded value and the text read back from its edit, to recognise later typing.
 */
#include "ProfileEdit.h"

#include "VellDBEdit.h"

void ProfileEdit::Load(CVellDBEdit& edit, const CString& value)
{
    edit.SetValue(value);
    m_stored = value;
    edit.GetWindowText(m_shown);
}

CString ProfileEdit::Value(CVellDBEdit& edit) const
{
    CString text;
    edit.GetWindowText(text);
    return text == m_shown ? m_stored : text;
}
