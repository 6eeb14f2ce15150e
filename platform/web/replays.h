// Replays in the page. Every game played here is recorded in memory, in the
// desktop's format and with its header, for "Save replay"; a replay opened in
// the page plays through the one player, a tick at a time on the page's own
// clock, deaf to the player's keys, touches and pads.
#pragma once

#include "game/form1.h"
#include "platform/web/web.h"

namespace pukonbo::replays {

// A new game is about to load: it plays the replay opened just now, if any;
// otherwise its recording begins, the seed Form_Load picks included.
void Starting(WebPlatform& platform);
// The new game has loaded: a replay's player takes its form.
void Loaded(Form1& form, WebPlatform& platform);
// True while a replay plays (or has run out): the page's input is not heard.
bool Playing();
// Every key press, repeat and release the played game gets, recorded.
void Down(int code, int shift);
void Up(int code, int shift);
// Runs the next tick: the replay's (its keys and draws, then its tick), or
// the played game's, recorded. False when no tick ran: the replay has run out.
bool Tick(Form1& form);

}  // namespace pukonbo::replays
