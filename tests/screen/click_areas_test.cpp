// The click areas a screen offers while it waits, as the readers take them.
#include "screen/click_areas.h"

#include <gtest/gtest.h>

#include "screen/key_codes.h"
#include "tests/support/test_program.h"

namespace telvora::testing {
namespace {

// Where nothing is offered (an input field, the help screen) a press reaches the reader as
// the button; while an offer lives a press is its area's keys, or nothing.
TEST(ClickAreas, APressIsItsAreasKeysOnlyWhileTheOfferLasts) {
  TestProgram t;
  Toolkit& tk = t.program.toolkit;
  t.host.Click(5, 3).Click(9, 3).Click(10, 3).Click(9, 2).Type("k").Click(5, 3);
  {
    ClickOffer offer(t.program.clicks);
    offer.Add(3, 5, 9, InputEvent::Char('A'));
    EXPECT_EQ(tk.GetKeyCode(), 'A');  // its first column
    EXPECT_EQ(tk.GetKeyCode(), 'A');  // its last; past it and above it nothing
    EXPECT_EQ(tk.GetKeyCode(), 'k');
  }
  EXPECT_EQ(tk.GetKeyCode(), key::kLeftButton);
  EXPECT_EQ(t.host.pending(), 0u);
}

TEST(ClickAreas, AnOfferWithinAnotherPutsTheOuterOneBackAndDropsKeysNotRead) {
  TestProgram t;
  ClickOffer outer(t.program.clicks);
  outer.Add(1, 1, 80, InputEvent::Char('o'));
  t.host.Click(1, 2);
  {
    ClickOffer inner(t.program.clicks);
    inner.Add(2, 1, 80, {InputEvent::Char('1'), InputEvent::Char('2')});
    EXPECT_EQ(t.program.console.ReadKey(), '1');  // '2' is left unread
  }
  t.host.Click(1, 2).Click(1, 1);  // row 2 is no longer offered
  EXPECT_EQ(t.program.console.ReadKey(), 'o');
  EXPECT_EQ(t.host.pending(), 0u);
}

TEST(ClickAreas, TheRightButtonIsTheCancelKeyWhereOneIsOffered) {
  TestProgram t;
  ClickOffer offer(t.program.clicks);
  offer.Add(1, 1, 80, InputEvent::Char('x'));
  t.host.Click(1, 1, kRightButton).Type("a");
  EXPECT_EQ(t.program.console.ReadKey(), 'a');  // no cancel key: the press did nothing
  offer.CancelWith(InputEvent::Char(key::kEscape));
  t.host.Click(40, 20, kRightButton);
  EXPECT_EQ(t.program.console.ReadKey(), key::kEscape);
}

}  // namespace
}  // namespace telvora::testing
