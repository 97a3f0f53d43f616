/*
 * Builds the rules window: a RulesPage browser filled with HTML generated from the rule tables, so
 * hand rows, prizes, bonus counts, rates and limits all come from those constants. The hand
 * table's chance columns come from ordinaryPlayChances, which runs the exact odds of an ordinary
 * play under two hold policies. Each card picture is rendered once into the document's resources
 * under a card:<face> URL and referenced by an img tag. The page's naming function parses the same
 * URLs back into faces, so a screen reader hears card names. The constructor installs the reading
 * factory first and sets the HTML only after dpr_ is known.
 */
#include "rules_window.h"

#include <QLocale>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "accessibility.h"
#include "odds.h"
#include "picture_box.h"
#include "port.h"
#include "review.h"
#include "review_window.h"
#include "rules.h"
#include "rules_text.h"
#include "texts.h"
#include "widget_factory.h"

namespace ayaboshi::ui {

namespace {

// Size each card picture takes in the page layout; the rendered pixmap is this size times dpr_.
constexpr QSize kCardSize(36, 54);

QString prizeRange(const PrizeBands& bands) {
  // Only the extremes are shown, found whatever order the prize table holds them in.
  const auto [lo, hi] = std::minmax_element(bands.values.begin(), bands.values.end());
  return QStringLiteral("%1〜%2").arg(number(*lo), number(*hi));
}

QString basePoints(const HandRow& row) {
  // The points column: a plain number for fixed hands, a prize range or starting pot for the
  // others, and a negative roll range for the penalty.
  switch (row.pays) {
    case Pays::Fixed: return number(row.points);
    case Pays::TripleHeroinesPrize: return QStringLiteral("賞金 %1").arg(prizeRange(kTripleHeroinesPrizes));
    case Pays::PieDayPrize: return QStringLiteral("賞金 %1").arg(prizeRange(kPieDayPrizes));
    case Pays::PigeonPrize: return QStringLiteral("賞金 %1").arg(prizeRange(kPigeonPrizes));
    case Pays::ProgressivePot:
      return QStringLiteral("プログレッシブ（%1 から）").arg(number(kProgressivePotStart));
    case Pays::BewitchedPot: return QStringLiteral("魔性ポット（%1 から）").arg(number(kBewitchedPotStart));
    case Pays::Penalty: return QStringLiteral("−%1〜−%2").arg(kPenaltyRoll.lo).arg(kPenaltyRoll.hi);
  }
  // Reached only when row.pays holds a value outside the cases above.
  return {};
}

// Lists as the prose writes them, read from the rules so that the page follows a changed row.
QString bonusPlayCounts() {
  // A set sorts the awards and drops duplicates, so stops with the same award are listed once.
  // Stop 0 and the jackpot stop are skipped, and the jackpot gets its own trailing phrase: awards
  // 3, 5, 3 with a jackpot of 10 give "3 回、5 回、JP なら 10 回".
  std::set<int16_t> counts;
  for (std::size_t stop = 1; stop < kStopAwards.size(); ++stop) {
    if (stop != kJackpotStop) counts.insert(kStopAwards[stop].bonusPlays);
  }
  QStringList parts;
  for (const int16_t count : counts) parts << QStringLiteral("%1 回").arg(count);
  return parts.join(QStringLiteral("、")) +
         QStringLiteral("、JP なら %1 回").arg(kStopAwards[kJackpotStop].bonusPlays);
}

QString numberCardList() {
  QStringList steps;
  // Factors from index 1 onwards, comma-separated; index 0 is left out of the list.
  for (std::size_t i = 1; i < kFactorOfStep.size(); ++i) steps << QString::number(kFactorOfStep[i]);
  return steps.join(QStringLiteral(", "));
}

QString rateList() {
  QStringList rates;
  // Every rate band's rate with a × sign, in table order.
  for (const RateBand& band : kRateBands) rates << QStringLiteral("×%1").arg(band.rate);
  return rates.join(QStringLiteral(", "));
}

}  // namespace

QVector<HandChances> ordinaryPlayChances() {
  // Two exact odds runs for an ordinary play, one with no holds and one with the best holds.
  const PlayOdds none = playOdds(kOrdinaryPlay, HoldPolicy::None);
  const PlayOdds best = playOdds(kOrdinaryPlay, HoldPolicy::Best);
  const auto chance = [](const PlayOdds& odds, HandRank rank) {
    const auto it = odds.rank.find(rank);
    // A rank the enumeration never produced gets 0, which chanceText prints as a dash.
    return it == odds.rank.end() ? 0.0 : it->second;
  };
  QVector<HandChances> out;
  for (const HandRow& row : kHandTable)
    out.push_back({row.rank, chance(none, row.rank), chance(best, row.rank)});
  return out;
}

QString chanceText(double chance) {
  // Zero or negative means the hand cannot occur in an ordinary play.
  if (chance <= 0.0) return QStringLiteral("—");
  // A percentage with two decimals in Japanese number formatting, e.g. 0.012345 gives "1.23 %".
  return QLocale(QLocale::Japanese).toString(chance * 100.0, 'f', 2) + QStringLiteral(" %");
}

RulesWindow::RulesWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
  // The factory must be in place before the RulesPage exists, so that the page's accessible
  // interface is a RulesText.
  installRulesReading();
  // Each card picture is read by its name, its alternative text (Qt keeps no alt of an image).
  browser_ = new RulesPage(
      [](const QString& source) {
        const QString prefix = QStringLiteral("card:");
        bool number = false;
        // Only a card:<integer> source names a card; any other source, or a non-numeric tail,
        // yields an empty name and the told text's fallback word.
        const int face = source.startsWith(prefix) ? source.mid(prefix.size()).toInt(&number) : 0;
        return number ? PictureBox::describe(Picture::face(static_cast<FaceIndex>(face))) : QString();
      },
      this);
  setObjectName(QStringLiteral("rulesWindow"));
  setWindowTitle(QStringLiteral("遊び方 — ") + toQString(kAppTitle));
  setAccessibleRole(this, QAccessible::Dialog);
  // Card pictures at twice the pixels they take, or the screen's density if higher: sharp at 200 %.
  dpr_ = std::max<qreal>(2.0, owner != nullptr ? owner->devicePixelRatioF() : 1.0);
  // Link clicks are not followed by the browser itself.
  browser_->setOpenLinks(false);
  // A caret that the arrows move, so that a screen reader reads the page line by line.
  browser_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
  browser_->setAccessibleName(QStringLiteral("遊び方のページ"));
  // Built last, once dpr_ is set and the browser is configured.
  browser_->setHtml(html());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(820, 720);
}

QString RulesWindow::picture(int face) {
  const QString url = QStringLiteral("card:%1").arg(face);
  // Each face is rendered at most once per document: the lookup by its card URL skips faces
  // already added.
  if (!browser_->document()->resource(QTextDocument::ImageResource, QUrl(url)).isValid()) {
    QImage image =
        PictureBox::rendered(Picture::face(static_cast<FaceIndex>(face)), kCardSize, dpr_).toImage();
    browser_->document()->addResource(QTextDocument::ImageResource, QUrl(url), image);
  }
  // Width and height are given explicitly, so the picture takes kCardSize on the page whatever its
  // pixel size.
  return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"> ")
      .arg(url)
      .arg(kCardSize.width())
      .arg(kCardSize.height());
}

QString RulesWindow::cardsOf(const HandRow& row) {
  QString out;
  // A required ring or charm comes first, then each card kind repeated by its count, skipping
  // negative kinds, then the phrases for open slots, pairs or no hand.
  if (row.needs == Needs::Ring) out += picture(face::Ring);
  if (row.needs == Needs::Charm) out += picture(face::Charm);
  for (const CardCount& c : row.cards) {
    for (int i = 0; c.kind >= 0 && i < c.count; ++i) out += picture(c.kind);
  }
  if (row.atLeast) out += QStringLiteral("＋どれでも");
  if (row.needs == Needs::Pair) out += QStringLiteral("同じカード２枚");
  if (row.needs == Needs::Nothing) out += QStringLiteral("どの役にもならない");
  return out;
}

QString RulesWindow::html() {
  // The intro, the hand-list note and the header of the six-column hand table; the rows follow in
  // the loop below.
  QString h = QStringLiteral(
      "<h2>遊び方</h2>"
      "<p><b>START</b> を押すと、カードが左から１枚ずつ３枚配られます。残したいカードをクリックすると"
      "［ＨＯＬＤ］になり、<b>Change</b> を押すと、ホールドしなかったカードが引き直されます。"
      "３枚で役が決まり、役の点数に倍率を掛けた点がゲームの得点に入ります。"
      "ふつうの回では真ん中は楓、右は義弘と決まっていて、左のカードと引き直しが勝負です。</p>"
      "<h3>役の一覧</h3>"
      "<p>小さい番号の役が優先です。確率はふつうの回の正確な値で、ホールドなしと、点の期待値が最も高くなる"
      "ホールドをした場合です。— はふつうの回では出ない役です。</p>"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
      "<tr><th>番号</th><th>役</th><th>カード</th><th>点数</th><th>ホールドなし</th><th>最善のホールド</th></"
      "tr>");
  const QVector<HandChances> chances = ordinaryPlayChances();
  for (int i = 0; i < chances.size(); ++i) {
    // Rows are matched by index, relying on ordinaryPlayChances keeping kHandTable's order and
    // length.
    const HandRow& row = kHandTable[static_cast<std::size_t>(i)];
    // The rank fills %1 through its own arg first, then five strings fill %2 to %6. The hand name
    // is HTML-escaped, while the cards column is raw img markup and must stay unescaped.
    h += QStringLiteral(
             "<tr><td align=\"right\">%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td>"
             "<td align=\"right\">%5</td><td align=\"right\">%6</td></tr>")
             .arg(rankNumber(row.rank))
             .arg(toQString(row.text).toHtmlEscaped(), cardsOf(row), basePoints(row),
                  chanceText(chances[i].none), chanceText(chances[i].best));
  }
  h += QStringLiteral("</table>");
  // The placeholders are positional. Bonus counts, number-card factors, rates, pot sink factor,
  // the two repeat multipliers, the game-end limit, the per-play limit, and the final bonus base,
  // growth and count cap fill %1 to %11 in that order. The second arg fills %12 with the words for
  // costly plays. Moving a sentence that holds a placeholder means moving its argument too.
  h += QStringLiteral(
           "<h3>ボーナス</h3>"
           "<p><b>楓ぼーなす</b>：真ん中が楓で、左か右に義弘がいると、９つのランプのルーレットが回ります。"
           "止まった所で、続くボーナスプレイの回数が決まります（%1）。"
           "ボーナスプレイでは真ん中に特別なカード（楓 ×2・×5・×50、500、おまじない ×50、リング ×50）が来て、"
           "その値が点数の倍率に掛かります。おまじないの回の３枚は、次の回に引くカードになります。"
           "リングは楓として数えず、リングの役を作ります。リングの次の回は左に椿、右に千草、真ん中に 500 "
           "が来ます。</p>"
           "<p><b>ヒロインチャンス</b>：トリプルヒロインズ（楓＋椿＋千草）が出ると、次に引くカードは"
           "すべてヒロイン（楓・千草・椿）になります。決まったカードの場所はそのままです。</p>"
           "<p><b>３カードチャンス</b>：３楓が出ると、３枚の数字カード（%2）がめくられ、"
           "その積がこの回の倍率になります（ボーナスプレイならカードの値も掛かります）。</p>"
           "<p><b>ポットと賞金</b>：START のたびに、ミートパイ記念日・ハト楓・トリプルヒロインズの賞金と、"
           "プログレッシブの伸び率（%3）が決まり、画面に出ます。点が入るたびにプログレッシブポットは"
           "点 × 伸び率だけ伸び、魔性ポットは点 × 伸び率 ÷ %4 "
           "だけ下がります。楓伝説でプログレッシブを、魔性に魅入られた男で魔性ポットを"
           "受け取り、次に別の役が出ると元の値に戻ります。同じ役が続くと倍率は %5 倍、さらに続くと %6 "
           "倍です。</p>"
           "<p><b>打ち止め</b>：ボーナスプレイの途中で得点が %7 を超えると、「打ち止め！」で"
           "ゲームが終わり、kekka.txt に A の記録が残ります。１回の点は ±%8 までです。</p>"
           "<p><b>最終ボーナス</b>：ボーナスプレイが終わり、続く回がなくなるとゲームは終わりです。"
           "そのゲームで出たトリプルヒロインズ・楓伝説・ミートパイ記念日の回数 n ごとに %9 × %10<sup>n</sup> "
           "点"
           "（n は %11 まで、0 回なら 0 点）が加わり、得点が kekka.txt に B の記録として残ります。</p>"
           "<p><b>腕と運</b>：Change を押すたびに、選んだホールドをヒントと同じ計算（配られたカード、"
           "ボーナス、賞金、ポット、倍率の続きから、引き直しのすべての場合を数えた期待値）で判定します。"
           "数えるのはその回の点（役の点・賞金・ポット・マイナス点に倍率・金のカード・数字カードを掛け、"
           "１回の上限で抑えた、得点に加わる点）で、楓ぼーなすで増えるボーナスプレイ、ポットの増え方、"
           "最終ボーナスは含みません。<b>腕</b>は選んだホールドの期待値から一番よいホールドの期待値を"
           "引いた値の合計（いつも一番よいホールドなら 0、ほかはマイナス）、<b>運</b>は実際の点から"
           "選んだホールドの期待値を引いた値の合計（カードに恵まれればプラス、長く遊べば 0 に近づきます）"
           "です。各回の点の合計 ＝ 一番よいホールドの期待値の合計 ＋ 腕 ＋ 運 です。"
           "<b>正解率</b>は一番よいホールドを選んだ回の割合です。</p>"
           "<p><b>振り返り</b>：終わったゲームをプレイごとに見直せます（ゲーム結果の「振り返り」か R、"
           "成績ではゲームの行で Enter かダブルクリック）。配られたカード、選んだホールドと一番よい"
           "ホールド、８通りのホールドそれぞれの期待値、選んだホールドで損をした期待値、引き直した"
           "カードとその回の点が出ます。← → で前後のプレイへ、Home / End で最初と最後のプレイへ。"
           "「損をしたプレイだけ」で、%12だけを順に見られます。"
           "「再生」(W) でそのゲームをもう一度、配られたカード・ホールド・ポット・ルーレットまで"
           "そのとおりに見られます（1×・2×・4×・8×、1 プレイずつ、一時停止も）。"
           "「リプレイを書き出す」でこのゲームをファイルに保存できます。</p>"
           "<p><b>ミスから学ぶ</b>：損をしたプレイを１つずつ、答えを見ずに選び直せます（振り返りか"
           "ゲーム結果で「ミスから学ぶ」か L）。配られたカードとポット・倍率が出るので、カードを"
           "クリックするか 1 / 2 / 3 でホールドし、Enter か C（「これで決める」）で決めると、一番よい"
           "ホールドだったかと８通りの期待値が出ます。「もう一度」(A) で同じプレイをやり直し、"
           "「次へ」(N) で次のプレイへ。並びは損の大きい順か遊んだ順 (O)。最後に、最初の一回で"
           "見つけた数が出ます。記録にも kekka.txt にも残りません。</p>"
           "<p><b>練習</b>：メニューの「練習（損なホールドを知らせる）」を入れると、振り返りで損をした"
           "プレイになるホールドのまま Change を押したとき、テーブルの横に「この持ち方は期待値で N 点"
           "低くなります」と出ます。「このまま交換」(Enter) でそのまま交換、「選び直す」(Esc) で"
           "ホールドを選び直せます。出ている間はゲームの時間が止まります。練習を入れて遊んだゲームは"
           "ゲーム結果と成績に「練習」と出て、成績の「練習のゲームを除く」で除けます。</p>"
           "<h3>キー</h3>"
           "<table cellpadding=\"2\">"
           "<tr><td><b>S</b> / <b>Enter</b></td><td>START</td></tr>"
           "<tr><td><b>1</b> / <b>2</b> / <b>3</b></td><td>左・真ん中・右のカードをホールド</td></tr>"
           "<tr><td><b>Tab</b> / "
           "<b>Space</b></td><td>START・Change・カードへ移る／移った先のカードをホールド</td></tr>"
           "<tr><td><b>C</b></td><td>Change</td></tr>"
           "<tr><td><b>Ctrl+Q</b></td><td>終了</td></tr>"
           "<tr><td><b>F1</b></td><td>遊び方（この画面）</td></tr>"
           "<tr><td><b>F2</b></td><td>成績</td></tr>"
           "<tr><td><b>H</b></td><td>ヒントを表示する／しない</td></tr>"
           "<tr><td>右クリック・<b>メニュー</b>キー・<b>Shift+F10</b></td><td>メニュー（遊び方・成績・"
           "ヒントを表示・ゲーム結果を表示・練習・速度・バージョン情報）</td></tr>"
           "<tr><td><b>Ctrl+1</b> / <b>Ctrl+2</b> / <b>Ctrl+4</b></td>"
           "<td>速度：標準・×2・×4（メニューの「速度」でも。次に始めたときも同じ速度）。"
           "配る間、ルーレット、ボーナスの待ち時間と演出がすべて２倍・４倍の速さで進むだけで、"
           "ルール・確率・点は標準と同じです。メッセージが出ている間は止まります</td></tr>"
           "<tr><td>ゲーム結果を表示</td><td>ゲームが終わるたびにゲーム結果を出す／出さない（メニューで）</"
           "td></tr>"
           "<tr><td>練習</td><td>損なホールドで Change "
           "を押したときに知らせる／知らせない（メニューで）</td></tr>"
           "<tr><td><b>Enter</b> / <b>Esc</b>（練習の知らせで）</td><td>このまま交換／選び直す</td></tr>"
           "<tr><td><b>S</b>（ゲーム結果で）</td><td>次のゲーム：ゲーム結果を閉じて START</td></tr>"
           "<tr><td><b>R</b>（ゲーム結果で）</td><td>振り返り</td></tr>"
           "<tr><td><b>W</b>（ゲーム結果・振り返りで）</td><td>再生：そのゲームを別のウィンドウでもう一度"
           "（記録にも kekka.txt にも残りません）</td></tr>"
           "<tr><td><b>L</b>（ゲーム結果・振り返りで）</td><td>ミスから学ぶ</td></tr>"
           "<tr><td><b>1</b> / <b>2</b> / <b>3</b>・<b>Enter</b> / <b>C</b>・<b>A</b>・<b>N</b>"
           "（ミスから学ぶで）</td><td>ホールド・決める・もう一度・次へ</td></tr>"
           "<tr><td><b>Space</b> / <b>N</b>（再生で）</td><td>一時停止・再開／次のプレイまで</td></tr>"
           "<tr><td><b>Enter</b>・ダブルクリック（成績の表で）</td><td>そのゲームの振り返り</td></tr>"
           "<tr><td><b>←</b> / <b>→</b>・<b>Home</b> / <b>End</b>（振り返りで）</td>"
           "<td>前・次のプレイ／最初・最後のプレイ</td></tr>"
           "<tr><td><b>Enter</b>（最終ボーナス・ゲーム結果で）</td><td>閉じる</td></tr>"
           "<tr><td><b>Esc</b> / "
           "<b>Ctrl+W</b></td><td>遊び方・成績・ゲーム結果・振り返り・再生・バージョン情報を閉じる</td></tr>"
           "<tr><td>ウィンドウの ✕</td><td>ゲームの途中なら終了と同じく確かめてから閉じる</td></tr>"
           "</table>")
           .arg(bonusPlayCounts(), numberCardList(), rateList(), QString::number(kBewitchedPotSinkFactor),
                QString::number(kFirstRepeat), number(kLongRepeat), number(kPayoutLimit),
                number(static_cast<qint64>(kPointsLimit)), QString::number(kFinalBonusBase),
                QString::number(kFinalBonusGrowth), QString::number(kFinalBonusCountCap))
           .arg(costlyPlayWords());
  return h;
}

}  // namespace ayaboshi::ui
