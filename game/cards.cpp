// Turning cards, judging pairs, rebuilding the slot pictures, and the pair effect.

#include "app/direct.h"

#include <new>

namespace {

// The nine tiles a found pair dissolves in, one per step: an 80 x 100 card cut at the columns
// 0, 27, 54, 80 and the rows 0, 33, 66, 100, from the bottom right to the top left.
const TRect EffectTiles[9] = {
    TRect(54, 66, 80, 100), TRect(27, 66, 54, 100), TRect(0, 66, 27, 100),
    TRect(54, 33, 80, 66),  TRect(27, 33, 54, 66),  TRect(0, 33, 27, 66),
    TRect(54, 0, 80, 33),   TRect(27, 0, 54, 33),   TRect(0, 0, 27, 33),
};

}  // namespace

void TForm1::TurnCardAt(int x, int y) {
  if (OpenCount < 2) {
    for (DataKarte& slot : Cards) {
      const bool hit =
          slot.X < x && x < slot.X + CardWidth && slot.Y < y && y < slot.Y + CardHeight;
      if (!hit) continue;
      if (slot.Solved == 1) break;
      delete slot.Picture;
      slot.Picture = new TBitmap;
      try {
        slot.Picture->LoadFromFile(slot.FileName);
      } catch (const std::bad_alloc&) {
        throw;  // out of memory: no fault of the file's, and the game cannot go on
      } catch (...) {
        FatalError("Datei nicht gefunden.");
      }
      slot.FaceUp = 1;
    }
  }

  // The only frame that shows both faces of a try whole.
  ShowFrame();

  int open[2] = {0, 0};
  OpenCount = 0;
  for (int i = 0; i < 32; ++i) {
    if (Cards[i].FaceUp == 1) {
      if (OpenCount < 2) open[OpenCount] = i;
      ++OpenCount;
    }
  }
  if (OpenCount < 2) return;

  const int first = open[0];
  const int second = open[1];
  if (Cards[first].FileName == Cards[second].FileName) {
    ++PairsFound;
    Cards[first].Solved = 1;
    Cards[second].Solved = 1;
  }
  Cards[first].FaceUp = 0;
  Cards[second].FaceUp = 0;
  PlayPairEffect(first, second);
}

void TForm1::RefreshCardPictures() {
  for (DataKarte& slot : Cards) {
    delete slot.Picture;
    slot.Picture = new TBitmap;
    if (slot.Solved == 1) {
      // The piece of the background picture under the slot.
      slot.Picture->SetHeight(CardHeight);
      slot.Picture->SetWidth(CardWidth);
      slot.Picture->Canvas()->SetCopyMode(cmSrcCopy);
      if (BackgroundPicture != nullptr) {
        slot.Picture->Canvas()->CopyRect(
            TRect(0, 0, CardWidth, CardHeight), BackgroundPicture->Canvas(),
            TRect(slot.X, slot.Y, slot.X + CardWidth, slot.Y + CardHeight));
      }
    } else {
      // The card back, read afresh from its file for every slot.
      try {
        slot.Picture->LoadFromFile("karte.bmp");
      } catch (const std::bad_alloc&) {
        throw;  // out of memory: no fault of the file's, and the game cannot go on
      } catch (...) {
        FatalError("Datei: karte.bmp nicht gefunden.");
      }
      slot.FaceUp = 0;
    }
  }
}

void TForm1::PlayPairEffect(int first, int second) {
  DataKarte& one = Cards[first];
  DataKarte& other = Cards[second];
  TBitmap* first_face = new TBitmap;
  first_face->SetWidth(CardWidth);
  first_face->SetHeight(CardHeight);
  TBitmap* second_face = new TBitmap;
  second_face->SetWidth(CardWidth);
  second_face->SetHeight(CardHeight);
  try {
    first_face->LoadFromFile(one.FileName);
    second_face->LoadFromFile(other.FileName);
  } catch (const std::bad_alloc&) {
    throw;  // out of memory: no fault of the file's, and the game cannot go on
  } catch (...) {
    FatalError("Datei f\xfcr Grafikeffekt kann nicht geladen werden.");
  }

  TRect shrinking(0, 0, CardWidth, CardHeight);
  for (const TRect& tile : EffectTiles) {
    Sleep(50);
    RefreshCardPictures();
    if (one.Solved == 1) {
      // A found pair: the faces keep the background tiles of the earlier steps and take one more.
      first_face->Canvas()->CopyRect(tile, one.Picture->Canvas(), tile);
      one.Picture->Canvas()->Draw(0, 0, first_face);
      second_face->Canvas()->CopyRect(tile, other.Picture->Canvas(), tile);
      other.Picture->Canvas()->Draw(0, 0, second_face);
    } else {
      // A miss: both faces shrink towards the middle of their card backs.
      shrinking.Left += 4;
      shrinking.Top += 5;
      shrinking.Right -= 4;
      shrinking.Bottom -= 5;
      one.Picture->Canvas()->StretchDraw(shrinking, first_face);
      other.Picture->Canvas()->StretchDraw(shrinking, second_face);
    }
    ShowFrame();
  }
  delete first_face;
  delete second_face;

  RefreshCardPictures();
  OpenCount = 0;
  ShowFrame();
}
