/*
 * Reads host elements through their out-parameters and ignores the returned HRESULTs, so a getter
 * that writes nothing shows up as the value preset here.
 */
#include "element_access.h"

#include <QString>

namespace tallyhawk::qt::testing {

std::string Text(IHostElement* element, TextGetter getter) {
  BSTR text = nullptr;
  (element->*getter)(&text);
  // Null differs from an empty string: an allocated BSTR of length 0 comes back as "".
  if (!text) return "<unset>";
  const std::string utf8 = QString::fromUtf16(text, SysStringLen(text)).toStdString();
  SysFreeString(text);
  return utf8;
}

LONG Long(IHostElement* element, LongGetter getter, LONG unset) {
  LONG value = unset;
  (element->*getter)(&value);
  return value;
}

RECT Rect(IHostElement* element) {
  RECT rect{-1, -1, -1, -1};
  element->GetRect(&rect);
  return rect;
}

std::vector<IHostElement*> Children(IHostElement* element) {
  std::vector<IHostElement*> children;
  IHostElement* child = nullptr;
  element->GetFirstChild(&child);
  while (child) {
    // The reference received with each child moves into the list, so the walk itself releases
    // nothing.
    children.push_back(child);
    IHostElement* next = nullptr;
    child->GetNextSibling(&next);
    child = next;
  }
  return children;
}

void ReleaseAll(std::vector<IHostElement*>& elements) {
  for (IHostElement* element : elements) element->Release();
  elements.clear();
}

std::vector<std::string> ChildNames(IHostElement* element) {
  std::vector<IHostElement*> children = Children(element);
  std::vector<std::string> names;
  for (IHostElement* child : children) names.push_back(Text(child, &IHostElement::GetName));
  // The names are already copies, so the elements can go before the return.
  ReleaseAll(children);
  return names;
}

}  // namespace tallyhawk::qt::testing
