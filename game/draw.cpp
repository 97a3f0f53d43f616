// Drawing a card: each card comes afresh from a roll, so any kind can come any number of times.
#include "draw_rules.h"
#include "game.h"

namespace ayaboshi {

void Game::drawDealCard() { drawCard(s_.dealSlot, kDealHeroineThreshold); }

void Game::drawChangeCard() { drawCard(s_.changeSlot, kRedrawHeroineThreshold); }

void Game::drawCard(int16_t slot, int16_t heroineThreshold) {
  random_.reseed(static_cast<uint64_t>(scheduler_.now()));
  const int16_t rolled = s_.heroineChance() ? roll(kHeroineChanceDrawRoll) : roll(kDrawRoll);
  s_.drawRoll = decidedRoll(rolled, slot, s_.afterRingPlay(), s_.bonusPlay(), s_.bonusFaceSelector);
  CardKind kind = 0;
  FaceIndex face = 0;
  if (s_.drawRoll > kBonusRollBase) {
    face = static_cast<FaceIndex>(face::BonusFaceBase + s_.bonusFaceSelector);
  } else {
    s_.drawnKind = kindOfRoll(s_.drawRoll, heroineThreshold);
    // The charm's memory steers every rolled card, whatever the roll gave.
    if (s_.charmMemory()) {
      s_.drawnKind = s_.charmKinds[static_cast<std::size_t>(roll(kCharmMemoryRoll))];
    }
    kind = s_.drawnKind;
    face = s_.drawnKind;
  }
  s_.slotKinds[static_cast<std::size_t>(slot)] = kind;
  s_.slotFaces[static_cast<std::size_t>(slot)] = face;
  showFace(slot, face);
}

void Game::showFace(int slot, FaceIndex face) { screen_.setPicture(cardSlot(slot), Picture::face(face)); }

}  // namespace ayaboshi
