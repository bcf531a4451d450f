// Small readers over IHostElement for the tests: one call each, strings as
// UTF-8, children as a list.
#ifndef TALLYHAWK_QT_TESTS_ELEMENT_ACCESS_H
#define TALLYHAWK_QT_TESTS_ELEMENT_ACCESS_H

#include <string>
#include <vector>

#include "tallyhawk/host.h"

namespace tallyhawk::qt::testing {

using TextGetter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(BSTR*);
using LongGetter = HRESULT (STDMETHODCALLTYPE IHostElement::*)(LONG*);

// The text, or "<unset>" when the getter left its out-parameter alone.
std::string Text(IHostElement* element, TextGetter getter);
// The value, or `unset` when the getter left its out-parameter alone.
LONG Long(IHostElement* element, LongGetter getter, LONG unset = -999);
RECT Rect(IHostElement* element);
// The children, each with a reference the caller releases (ReleaseAll).
std::vector<IHostElement*> Children(IHostElement* element);
void ReleaseAll(std::vector<IHostElement*>& elements);
std::vector<std::string> ChildNames(IHostElement* element);

}  // namespace tallyhawk::qt::testing

#endif
