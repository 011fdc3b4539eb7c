#pragma once
// The page's controls onto the PC's keys, in one table: a keyboard key by its
// KeyboardEvent.code, and the touch zones and buttons the page draws. Holds
// taps long enough for the program to see them and posts the key bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/common/tap_hold.h"
#include "host/web/page_clock.h"

class PageControls {
 public:
  explicit PageControls(PageClock& clock);

  // How many controls there are, and each one's name: the page calls a
  // control by its number, from 0 to Count() - 1.
  static uint32_t Count();
  static const char* Name(uint32_t control);
  // A new run starts with nothing held.
  void Reset();
  // A control went down or up at the machine's present; false when it holds
  // no key, or comes up without having gone down. in_credits: the credits are
  // up, where a tap on the picture starts play.
  bool Change(uint32_t control, bool down, bool running, bool in_credits);
  // Every held key comes up: the page lost the keyboard or went out of sight.
  void ReleaseAll(bool running);

 private:
  void Send(uint32_t key, bool down, bool running);
  void SendDue(MachineTime now);
  void ScheduleNext();

  PageClock& clock_;
  std::vector<uint32_t> keys_;  // the key id each control holds
  TapHold taps_;
  std::vector<uint32_t> held_;  // key ids down, as the page saw them
};
