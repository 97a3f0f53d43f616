// Games on their way into the history, each kept as a small file of its own in the pending
// folder beside it until it has landed: written once, just before the game's record goes to
// the results file, so that no record is ever without its game. A file whose program has
// ended (its lock went with it) is the next start's to land.
#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

#include "folder.h"
#include "games.h"
#include "held_file.h"
#include "results_file.h"

namespace ayaboshi {

struct PendingGame {
  HistoryRow row;
  // The record as the results file was to get it, and where that file is: after a kill, the
  // next start reads whether it got it.
  QByteArray recordText;
  QByteArray resultsFile;
  // The game's recording, when it was recorded: it lands with the game.
  std::optional<SessionGame> recording;
  QByteArray name;    // in the pending folder
  bool kept = false;  // its file is there
  // Held until the game has landed: its file is this program's to land, no one else's.
  std::shared_ptr<storage::HeldFile> held;
};

class PendingFolder {
 public:
  static constexpr char kFolderName[] = "history-pending";
  static constexpr char kSuffix[] = ".game";

  // folder: where the history file and the pending folder are, as the file system's bytes.
  explicit PendingFolder(const QByteArray& folder) : path_(folder + '/' + kFolderName) {}
  const QByteArray& path() const { return path_; }

  // A game whose record is about to go to the results file: a key, the time, and a name of
  // its own that sorts in the games' order.
  static PendingGame coming(const GameRecord& record, const QByteArray& resultsFile);
  // Writes the game's file (in place of its earlier version) and holds it; false when it could
  // not be written, and `why` (if given) then says why in the player's words. `durable`: flushed to disk
  // before it returns (see ReplaceOptions).
  bool keep(PendingGame& game, bool durable = true, QString* why = nullptr);
  // The games other programs left here, in the order they ended; `unreadable` gets each file
  // that is no game this program can read, moved aside so that it is not tried again. A game
  // whose record's fate was not known is settled from the results file it names.
  std::vector<PendingGame> orphans(std::vector<QByteArray>& unreadable);
  // Its file goes once it has landed.
  void landed(const PendingGame& game) const;

 private:
  QByteArray path_;
  storage::Folder folder_;
  bool cleaned_ = false;
};

}  // namespace ayaboshi
