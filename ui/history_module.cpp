// The ayaboshi-history module: the SQLite store behind the factory the game resolves.
#include "history.h"

extern "C" Q_DECL_EXPORT ayaboshi::ui::HistoryStore* ayaboshi_history_create_v1(const QString& path) {
  return new ayaboshi::ui::History(path);
}
