// QString <-> BSTR at the interface edge. Both are UTF-16, so text passes
// through unchanged, unpaired surrogates included.
#ifndef TALLYHAWK_QT_BSTR_TEXT_H
#define TALLYHAWK_QT_BSTR_TEXT_H

#include <QString>

#include "tallyhawk/com.h"

namespace tallyhawk::qt::text {

// A new BSTR the caller frees; a null QString gives an absent (null) one.
BSTR ToBstr(const QString& text);
// A null BSTR gives a null QString.
QString FromBstr(BSTR text);
// A NUL-terminated UTF-16 text passed as a word (SetParam); 0 gives "".
QString FromWord(LONG_PTR word);
// Stores a copy of `text` in `*out` unless `out` is null or `text` is null
// (the caller's pre-set value then stays). E_POINTER for a null `out`.
HRESULT Write(BSTR* out, const QString& text);

}  // namespace tallyhawk::qt::text

#endif
