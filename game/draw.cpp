// Drawing a card: each card comes afresh from a roll, so any kind can come any number of times.
#include "game.h"

namespace ayaboshi {

namespace {

constexpr int16_t kDealHeroineThreshold = 86;
constexpr int16_t kRedrawHeroineThreshold = 81;

// Rolls that fix a card: outside bonus plays the middle card is 楓 and the right one 義弘;
// after a ring play the left card is 椿 and the right one 千草.
constexpr int16_t kFixedMiddleRoll = 90;  // heroine path, 90 mod 3 = 楓
constexpr int16_t kFixedRightRoll = 6;    // ordinary path, 6 mod 12 + 3 = 義弘
constexpr int16_t kRingLeftRoll = 89;     // 89 mod 3 = 椿
constexpr int16_t kRingRightRoll = 91;    // 91 mod 3 = 千草
constexpr int16_t kBonusRollBase = 100;   // rolls above 100 take the bonus-face path

}  // namespace

void Game::drawDealCard() { drawCard(s_.dealSlot, kDealHeroineThreshold); }

void Game::drawChangeCard() { drawCard(s_.changeSlot, kRedrawHeroineThreshold); }

void Game::drawCard(int16_t slot, int16_t heroineThreshold) {
  random_.reseed();
  s_.drawRoll = s_.heroineChanceActive == 1 ? roll(88, 100) : roll(0, 100);
  if (s_.ringState == 1) {
    if (slot == 0) s_.drawRoll = kRingLeftRoll;
    if (slot == 2) s_.drawRoll = kRingRightRoll;
  }
  if (s_.bonusPlaysLeft > 0 && slot == 1) {
    s_.drawRoll = static_cast<int16_t>(s_.bonusFaceSelector + kBonusRollBase);
  }
  if (s_.bonusPlaysLeft == 0) {
    if (slot == 1) s_.drawRoll = kFixedMiddleRoll;
    if (slot == 2) s_.drawRoll = kFixedRightRoll;
  }

  CardKind kind = 0;
  FaceIndex face = 0;
  if (s_.drawRoll > kBonusRollBase) {
    face = static_cast<FaceIndex>(face::BonusFaceBase + s_.bonusFaceSelector);
  } else {
    s_.drawnKind = s_.drawRoll >= heroineThreshold ? static_cast<int16_t>(s_.drawRoll % 3)
                                                   : static_cast<int16_t>(s_.drawRoll % 12 + 3);
    // The charm's memory steers every rolled card, whatever the roll gave.
    if (s_.charmKinds[0] != kNoCharmMemory) {
      s_.drawnKind = s_.charmKinds[static_cast<std::size_t>(roll(0, 2))];
    }
    kind = s_.drawnKind;
    face = s_.drawnKind;
  }
  s_.slotKinds[static_cast<std::size_t>(slot)] = kind;
  s_.slotFaces[static_cast<std::size_t>(slot)] = face;
  showFace(slot, face);
}

void Game::showFace(int slot, FaceIndex face) { screen_.setPicture(image1(slot), Picture::face(face)); }

}  // namespace ayaboshi
