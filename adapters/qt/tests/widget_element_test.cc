// Elements over widgets: Qt's child order and stacking, rectangles in the
// window's coordinates, visibility, ids and parameters from properties, the
// reporter's setters, and a destroyed widget that fails instead of dangling.
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "element_access.h"
#include "qt_host_fixture.h"
#include "registry.h"
#include "widget_element.h"

namespace tallyhawk::qt::testing {
namespace {

// Reads elements straight from a registry of its own; no test here calls Attach, so results come
// from the getters and not from events.
class WidgetElementTest : public QtHostTest {
 protected:
  void SetUp() override {
    QtHostTest::SetUp();
    registry = std::make_unique<Registry>(options, nullptr);
    window.setObjectName(QStringLiteral("main"));
    window.resize(400, 300);
  }
  void TearDown() override {
    // Members outlive TearDown, so the registry is dropped by hand while `window` and the base
    // fixture are still in place.
    registry.reset();
    QtHostTest::TearDown();
  }
  QWidget* Child(QWidget* parent, const char* name, QRect geometry) {
    auto* child = new QWidget(parent);
    child->setObjectName(QString::fromLatin1(name));
    child->setGeometry(geometry);
    return child;
  }
  // The pointer is borrowed: the tests do not release it, and one that needs the element beyond
  // its widget's life takes a reference first.
  IHostElement* Of(QWidget* widget) { return registry->Widget(widget); }

  QWidget window;
  std::unique_ptr<Registry> registry;
};

TEST_F(WidgetElementTest, ChildrenFollowQtOrderWithoutWindowsAndRaiseRestacks) {
  QWidget* a = Child(&window, "a", {0, 0, 50, 50});
  QWidget* b = Child(&window, "b", {0, 0, 50, 50});
  Child(&window, "c", {0, 0, 50, 50});
  auto* dialog = new QDialog(&window);  // a window of its own, not a child element
  dialog->setObjectName(QStringLiteral("dialog"));
  EXPECT_EQ(ChildNames(Of(&window)), (std::vector<std::string>{"a", "b", "c"}));
  // Qt paints later siblings over earlier ones, so `a` lies beneath `b`. The greater stack order
  // therefore belongs to the widget further back.
  EXPECT_GT(Long(Of(a), &IHostElement::GetStackOrder), Long(Of(b), &IHostElement::GetStackOrder));

  b->raise();
  EXPECT_EQ(ChildNames(Of(&window)), (std::vector<std::string>{"a", "c", "b"}));
  // `a` is already the lowest child, so lowering it changes nothing; the order stays a, c, b, and
  // `b`, now on top, must have the smaller number.
  a->lower();
  EXPECT_LT(Long(Of(b), &IHostElement::GetStackOrder), Long(Of(a), &IHostElement::GetStackOrder));
  IHostElement* none = nullptr;
  // The dialog has `window` as its QWidget parent, yet as a top-level window it has no siblings.
  // The end of a list is S_FALSE with the out pointer left null, not an error.
  EXPECT_EQ(Of(dialog)->GetNextSibling(&none), S_FALSE);
  EXPECT_EQ(none, nullptr);
}

TEST_F(WidgetElementTest, HiddenAndClippedAwayChildrenAreNotListed) {
  QWidget* panel = Child(&window, "panel", {0, 0, 100, 100});
  Child(panel, "in", {10, 10, 20, 20});
  Child(panel, "hidden", {10, 10, 20, 20})->hide();
  // Starts at x 150, past the panel's right edge at 100, until the panel is widened below.
  Child(panel, "outside", {150, 10, 20, 20});
  // Covers 95 to 115 in both directions, so only a 5 by 5 pixel corner lies within the panel. That
  // much is enough to be listed.
  Child(panel, "edge", {95, 95, 20, 20});
  // Wider than what is left of the 400 pixel window: its right half shows nowhere.
  QWidget* narrow = Child(&window, "narrow", {300, 0, 200, 50});
  // The parent begins at 300, which puts this child at 450 in a window 400 wide. Clipping by the
  // direct parent alone would wrongly list it.
  Child(narrow, "clippedByWindow", {150, 0, 10, 10});  // inside its parent, outside the window
  Child(narrow, "shown", {0, 0, 10, 10});
  window.show();
  Settle();
  EXPECT_EQ(ChildNames(Of(panel)), (std::vector<std::string>{"in", "edge"}));
  EXPECT_EQ(ChildNames(Of(narrow)), (std::vector<std::string>{"shown"}));
  // At 200 pixels wide the panel uncovers x 150 to 170. The list is read without a Settle, so it
  // has to follow the geometry at the moment of the call, and `outside` comes back in its child
  // order, not at the end.
  panel->resize(200, 100);
  EXPECT_EQ(ChildNames(Of(panel)), (std::vector<std::string>{"in", "outside", "edge"}));
}

TEST_F(WidgetElementTest, RectanglesAreInTheTopLevelWindowsCoordinates) {
  QWidget* panel = Child(&window, "panel", {5, 5, 200, 200});
  QWidget* tile = Child(panel, "tile", {10, 20, 30, 40});
  window.move(700, 500);  // where the window sits on screen does not matter
  // Offsets add up along the parents: left is 5 + 10 = 15 and top 5 + 20 = 25. Right and bottom
  // are one past the last pixel, 15 + 30 = 45 and 25 + 40 = 65, unlike QRect's own right() and
  // bottom().
  const RECT tileRect = Rect(Of(tile));
  EXPECT_EQ((std::vector<LONG>{tileRect.left, tileRect.top, tileRect.right, tileRect.bottom}),
            (std::vector<LONG>{15, 25, 45, 65}));
  const RECT windowRect = Rect(Of(&window));
  EXPECT_EQ((std::vector<LONG>{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom}),
            (std::vector<LONG>{0, 0, 400, 300}));
}

// Hidden reports only the widget's own state, while visible also depends on its parents, on
// clipping and on the window being minimized. So a tile under a hidden panel is neither hidden nor
// visible.
TEST_F(WidgetElementTest, HiddenAndVisibleFollowQt) {
  QWidget* panel = Child(&window, "panel", {0, 0, 100, 100});
  QWidget* tile = Child(panel, "tile", {0, 0, 10, 10});
  window.show();
  Settle();
  // The rows build on each other: each change starts from the state the previous row left, so they
  // cannot be reordered or run alone. For example, "itself hidden" first shows the panel again,
  // and "partly back in" leaves 5 by 5 pixels of the tile inside the 100 pixel panel.
  struct Row {
    const char* what;
    std::function<void()> change;
    LONG hidden, visible;
  } rows[] = {
      {"shown", [] {}, 0, 1},
      {"parent hidden", [&] { panel->hide(); }, 0, 0},
      {"itself hidden", [&] { panel->show(); tile->hide(); }, 1, 0},
      {"shown again", [&] { tile->show(); }, 0, 1},
      {"moved out of its parent", [&] { tile->move(100, 0); }, 0, 0},
      {"partly back in", [&] { tile->move(95, 95); }, 0, 1},
      {"window minimized", [&] { window.showMinimized(); }, 0, 0},
  };
  for (const Row& row : rows) {
    row.change();
    Settle();
    EXPECT_EQ(Long(Of(tile), &IHostElement::GetHidden), row.hidden) << row.what;
    EXPECT_EQ(Long(Of(tile), &IHostElement::GetVisible), row.visible) << row.what;
  }
}

TEST_F(WidgetElementTest, IdsComeFromPropertiesAndElementsNameTheirEnclosingPage) {
  QWidget* page = Child(&window, "homePage", {0, 0, 100, 100});
  QWidget* tile = Child(page, "tile1", {0, 0, 10, 10});
  QWidget* other = Child(page, "tile2", {0, 0, 10, 10});
  setPageId(page, QStringLiteral("home"));
  setElementId(tile, QStringLiteral("tile"));
  setUniqueId(tile, QStringLiteral("u-1"));
  setParams(tile, QStringLiteral("a=1"));
  setElementId(other, QStringLiteral("other"));
  // Carries a pgid of its own, which must win: the enclosing page's id is added only where the
  // parameters have none.
  setParams(other, QStringLiteral("pgid=elsewhere&b=2"));
  setExposurePolicy(tile, TALLYHAWK_EXPOSURE_EVERY);
  setCreatesPage(tile, true);

  EXPECT_EQ(Text(Of(page), &IHostElement::GetPageId), "home");
  // A page does not get its own id as a parameter; only elements inside it do.
  EXPECT_EQ(Text(Of(page), &IHostElement::GetParams), "<unset>");
  EXPECT_EQ(Text(Of(tile), &IHostElement::GetElementId), "tile");
  EXPECT_EQ(Text(Of(tile), &IHostElement::GetUniqueId), "u-1");
  // The page's id goes after the element's own pairs, so "a=1" becomes "a=1&pgid=home".
  EXPECT_EQ(Text(Of(tile), &IHostElement::GetParams), "a=1&pgid=home");
  EXPECT_EQ(Text(Of(other), &IHostElement::GetParams), "pgid=elsewhere&b=2");
  EXPECT_EQ(Long(Of(tile), &IHostElement::GetExposurePolicy), TALLYHAWK_EXPOSURE_EVERY);
  EXPECT_EQ(Long(Of(tile), &IHostElement::GetCreatesPage), 1);
  // No click policy was set on the tile, and an unset policy reads as 0 rather than failing.
  EXPECT_EQ(Long(Of(tile), &IHostElement::GetClickPolicy), 0);
  EXPECT_EQ(Text(Of(&window), &IHostElement::GetPageId), "<unset>");  // no approximation asked for
}

TEST_F(WidgetElementTest, ObjectNamesStandInForIdsOnlyWhenAskedAndNeverQtsOwn) {
  options.idsFromObjectNames = true;
  // SetUp built its registry before this option was set, so another takes its place before any
  // element is asked for.
  registry = std::make_unique<Registry>(options, nullptr);
  QWidget* button = Child(&window, "playButton", {0, 0, 10, 10});
  QWidget* internal = Child(&window, "qt_scrollarea_viewport", {0, 0, 10, 10});
  QWidget* marked = Child(&window, "named", {0, 0, 10, 10});
  setElementId(marked, QStringLiteral("explicit"));
  EXPECT_EQ(Text(Of(&window), &IHostElement::GetPageId), "main");
  // The window's object name stands in for its page id only, so the window does not turn into an
  // element as well.
  EXPECT_EQ(Text(Of(&window), &IHostElement::GetElementId), "<unset>");
  EXPECT_EQ(Text(Of(button), &IHostElement::GetElementId), "playButton");
  // The page id that stood in from the object name reaches the elements inside it just as an
  // explicit one would.
  EXPECT_EQ(Text(Of(button), &IHostElement::GetParams), "pgid=main");
  // Names that Qt gives its internal widgets, here one starting with "qt_", are not taken as ids.
  EXPECT_EQ(Text(Of(internal), &IHostElement::GetElementId), "<unset>");
  EXPECT_EQ(Text(Of(marked), &IHostElement::GetElementId), "explicit");
}

TEST_F(WidgetElementTest, PropertiesOfOddTypesReadAsTextOrAsTheDefault) {
  QWidget* page = Child(&window, "page", {0, 0, 100, 100});
  setPageId(page, QStringLiteral("home"));
  struct Row {
    const char* property;
    QVariant value;
    std::string want;
  } rows[] = {
      {kElementIdProperty, QVariant(42), "42"},
      {kElementIdProperty, QVariant(QStringList{"a", "b"}), "<unset>"},  // no text: absent
      {kClickPolicyProperty, QVariant(QStringLiteral("often")), "0"},
      {kExposurePolicyProperty, QVariant(QStringLiteral("3")), "3"},
      {kExposureEndPolicyProperty, QVariant(2.9), "3"},
  };
  // Setting the property by name gets past the typed setters, so a value of any type can arrive.
  // Text that is no number gives the default 0, "3" is converted, and 2.9 is rounded to 3, not cut
  // to 2. A new tile for each row keeps one row's property out of the next.
  for (const Row& row : rows) {
    QWidget* tile = Child(page, "tile", {0, 0, 10, 10});
    tile->setProperty(row.property, row.value);
    IHostElement* element = Of(tile);
    std::string got;
    if (std::string(row.property) == kElementIdProperty) {
      got = Text(element, &IHostElement::GetElementId);
    } else if (std::string(row.property) == kClickPolicyProperty) {
      got = std::to_string(Long(element, &IHostElement::GetClickPolicy));
    } else if (std::string(row.property) == kExposurePolicyProperty) {
      got = std::to_string(Long(element, &IHostElement::GetExposurePolicy));
    } else {
      got = std::to_string(Long(element, &IHostElement::GetExposureEndPolicy));
    }
    EXPECT_EQ(got, row.want) << row.property;
    delete tile;
  }
  // Invalid UTF-16 (a lone surrogate) passes through unchanged; the
  // reporter's conversion to UTF-8 decides what it becomes.
  QWidget* tile = Child(page, "tile", {0, 0, 10, 10});
  // The length is given because the text is checked by code units; the BSTR that comes back
  // belongs to the caller, who frees it.
  setUniqueId(tile, QString::fromUtf16(u"\xD800x", 2));
  BSTR uid = nullptr;
  ASSERT_EQ(Of(tile)->GetUniqueId(&uid), S_OK);
  ASSERT_EQ(SysStringLen(uid), 2u);
  EXPECT_EQ(uid[0], char16_t(0xD800));
  SysFreeString(uid);
}

TEST_F(WidgetElementTest, ReporterSettersStoreWhatTheGettersReturn) {
  QWidget* tile = Child(&window, "tile", {0, 0, 10, 10});
  IHostElement* element = Of(tile);
  BSTR id = SysAllocString(u"tile-7");
  element->SetElementId(id);
  element->SetUniqueId(id);
  // Freed before anything is read back, so the checks below pass only if the setters kept copies
  // of the text.
  SysFreeString(id);
  element->SetParam(reinterpret_cast<LONG_PTR>(u"k"), reinterpret_cast<LONG_PTR>(u"v"));
  // A zero value pointer still stores the key, with an empty value, which gives "n=" below.
  element->SetParam(reinterpret_cast<LONG_PTR>(u"n"), 0);
  element->SetClickPolicy(TALLYHAWK_CLICK_NEVER);
  element->SetPageStep(4);
  // Read from the widget itself: the reporter's setters write the same properties that the
  // application's setters and the getters use.
  EXPECT_EQ(tile->property(kElementIdProperty).toString(), QStringLiteral("tile-7"));
  EXPECT_EQ(Text(element, &IHostElement::GetUniqueId), "tile-7");
  EXPECT_EQ(Text(element, &IHostElement::GetParams), "k=v&n=");
  EXPECT_EQ(Long(element, &IHostElement::GetClickPolicy), TALLYHAWK_CLICK_NEVER);
  EXPECT_EQ(Long(element, &IHostElement::GetPageStep), 4);
  element->ClearParams();
  // Cleared parameters read as empty text, unlike the "<unset>" of a widget that never had any.
  EXPECT_EQ(Text(element, &IHostElement::GetParams), "");
}

TEST_F(WidgetElementTest, ADestroyedWidgetFailsEveryGetterAndLeavesTheOutValues) {
  QWidget* panel = Child(&window, "panel", {0, 0, 100, 100});
  QWidget* tile = Child(panel, "tile", {0, 0, 10, 10});
  setElementId(tile, QStringLiteral("tile"));
  IHostElement* held = Of(tile);
  held->AddRef();  // as the reporter's last scan does
  IHostElement* heldPanel = Of(panel);
  heldPanel->AddRef();
  // Deletes the tile along with its parent, so both elements now outlive their widgets on the
  // references taken above.
  delete panel;

  for (IHostElement* element : {held, heldPanel}) {
    BSTR text = nullptr;
    EXPECT_EQ(element->GetElementId(&text), E_FAIL);
    EXPECT_EQ(text, nullptr);
    // Odd starting values make a stray write visible: a failing getter must leave the caller's
    // rectangle alone.
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(element->GetRect(&rect), E_FAIL);
    EXPECT_EQ(rect.left, 1);
    IHostElement* child = nullptr;
    EXPECT_EQ(element->GetFirstChild(&child), E_FAIL);
    EXPECT_EQ(element->GetNextSibling(&child), E_FAIL);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(Long(element, &IHostElement::GetVisible), -999);
    EXPECT_EQ(element->SetElementId(nullptr), E_FAIL);
    // The null check comes ahead of the check for a living widget, so this is E_POINTER even
    // though the widget is gone.
    EXPECT_EQ(element->GetRect(nullptr), E_POINTER);
  }
  held->Release();
  heldPanel->Release();
}

TEST_F(WidgetElementTest, WindowIdOnlyWhenTheWindowAlreadyHasANativeOne) {
  QWidget* tile = Child(&window, "tile", {0, 0, 10, 10});
  EXPECT_EQ(Long(Of(tile), &IHostElement::GetWindowId), -999);
  // internalWinId() only reads the handle, whereas winId() would create one and spoil the check.
  EXPECT_EQ(window.internalWinId(), WId(0));  // asking did not create one
  window.show();
  Settle();
  ASSERT_NE(window.internalWinId(), WId(0));
  // The tile reports the handle of the window it lies in.
  EXPECT_EQ(Long(Of(tile), &IHostElement::GetWindowId), static_cast<LONG>(window.internalWinId()));
}

TEST_F(WidgetElementTest, OneElementPerWidgetForItsWholeLife) {
  QWidget* tile = Child(&window, "tile", {0, 0, 10, 10});
  IHostElement* first = Of(tile);
  // Walking the tree must lead to the same object as asking the registry, so that pointers can be
  // compared to recognize a widget. The walk hands out references, which ReleaseAll gives back.
  std::vector<IHostElement*> children = Children(Of(&window));
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0], first);
  void* identity = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, &identity), S_OK);
  EXPECT_EQ(identity, static_cast<void*>(first));
  // A successful QueryInterface adds a reference, which is given back here.
  static_cast<IUnknown*>(identity)->Release();
  ReleaseAll(children);
  EXPECT_EQ(first->QueryInterface(IID_IReportWindowMgr, &identity), E_NOINTERFACE);
}

}  // namespace
}  // namespace tallyhawk::qt::testing
