/*
 * Plays a script through once when it is opened, keeping snapshots, and then serves each seek by
 * restoring a snapshot and playing forward from it. The viewer is the game's Platform and the
 * player's listener, so every Move, Print, MsgBox and Rnd lands in side_. A Snapshot of
 * form_.state(), side_, the player's position and next_ is therefore the whole game. The
 * constructor loads the form; Open then plays through and goes back to snapshot 0.
 */
#include "replay/viewer.h"

#include <algorithm>
#include <utility>

#include "replay/state_line.h"

namespace pukonbo {
Viewer::Viewer(Script script) : form_(*this), player_(form_, side_.draws, *this) {
  // e.line is cleared each time because Take writes it only for a draws line, and otherwise an
  // earlier draws line would carry over.
  for (Entry e; script.Take(e.command, &e.line); e.line.clear()) script_.push_back(e);
  form_.Form_Load();
}

Viewer::~Viewer() = default;

std::unique_ptr<Viewer> Viewer::Open(Script script, std::string& error) {
  std::unique_ptr<Viewer> viewer(new Viewer(std::move(script)));
  // PlayThrough leaves the live game at its end; restoring the first snapshot brings tick 0 back.
  if (!viewer->PlayThrough(error)) return nullptr;
  viewer->Restore(viewer->snapshots_.front());
  return viewer;
}

bool Viewer::PlayThrough(std::string& error) {
  // Snapshot 0 is tick 0, before any command is handed over.
  snapshots_.push_back(Take());
  for (;;) {
    const Player::Progress progress = Advance();
    if (progress == Player::Progress::kOut) break;
    const long long tick = player_.Ticks();
    if (tick > kLongestReplay) {
      error = kTooLong;
      return false;
    }
    if (tick % interval_ == 0) {
      // With 256 snapshots every 64 ticks, indices 0, 2, 4 and so on are kept: that leaves 128 of
      // them, the interval becomes 128, and tick 16384 is then pushed as snapshot 128.
      if (snapshots_.size() == kMostSnapshots) {
        // Every other one goes: snapshot k stays tick k * interval_.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < snapshots_.size(); k += 2)
          snapshots_[kept++] = std::move(snapshots_[k]);
        snapshots_.resize(kept);
        interval_ *= 2;
      }
      if (tick % interval_ == 0) snapshots_.push_back(Take());
    }
    // The tick that ends the game still gets its snapshot before the loop stops.
    if (progress == Player::Progress::kEnded) break;
  }
  end_ = Take();
  return true;
}

Player::Progress Viewer::Advance() {
  // The player is handed one command at a time, so that between ticks it
  // holds none and its position is whole in Where().
  for (;;) {
    const Player::Progress progress = player_.Step();
    // kOut means the player holds no command, so one more is handed over; kOut goes back to the
    // caller only once the script is spent.
    if (progress != Player::Progress::kOut || next_ == script_.size()) return progress;
    const Entry& e = script_[next_++];
    player_.Add(e.command, e.line);
  }
}

Viewer::Snapshot Viewer::Take() const {
  return Snapshot{form_.state(), side_, player_.Where(), next_};
}

void Viewer::Restore(const Snapshot& s) {
  form_.Restore(s.form);
  side_ = s.side;
  player_.Restore(s.player);
  next_ = s.next;
}

void Viewer::Seek(long long t) {
  t = std::clamp(t, 0LL, Total());
  if (t == Total()) {
    if (!AtEnd()) Restore(end_);
    return;
  }
  // Played on from here when no snapshot lies between; else from the last
  // snapshot at or before t.
  const Snapshot& from = snapshots_[static_cast<std::size_t>(t / interval_)];
  // Otherwise the current tick lies between that snapshot and t, so playing on from it is no
  // longer than playing from the snapshot.
  if (Tick() > t || Tick() < from.player.ticks || AtEnd()) Restore(from);
  // This stops at t, or earlier if a step does not tick.
  while (Tick() < t && Advance() == Player::Progress::kTicked) {
  }
}

void Viewer::WriteStateLine(std::string& line) const {
  const StateView view{form_, side_.stage.sprites, Tick(), side_.draws_made,
                       side_.stage.text ? &*side_.stage.text : nullptr};
  pukonbo::WriteStateLine(view, line);
}

std::size_t Viewer::SnapshotBytes() const { return snapshots_.size() * sizeof(Snapshot); }

std::size_t Viewer::ScriptBytes() const {
  std::size_t bytes = script_.capacity() * sizeof(Entry);
  for (const Entry& e : script_) {
    bytes += e.command.draws.capacity() * sizeof(double);
    // Only a line past the empty string's inline capacity owns heap storage; the extra byte is its
    // terminator.
    if (e.line.capacity() > std::string().capacity()) bytes += e.line.capacity() + 1;
  }
  return bytes;
}

void Viewer::Move(Sprite s, int x, int y) { side_.stage.sprites.Move(s, x, y); }

void Viewer::Print(int x, int y, std::string_view text) {
  // Reuses the string's storage: the line is mostly the last one again.
  if (!side_.stage.text) side_.stage.text.emplace();
  // Comparing first skips the copy when the game prints the same line again.
  if (*side_.stage.text != text) side_.stage.text->assign(text);
  side_.stage.text_x = x;
  side_.stage.text_y = y;
}

void Viewer::MsgBox(std::string_view text, std::string_view title) {
  side_.stage.box = Stage::Box{std::string(title), std::string(text)};
}

double Viewer::Rnd() {
  // Every draw is counted, so the count matches the draws the game has made.
  ++side_.draws_made;
  return side_.draws.Next();
}

}  // namespace pukonbo
