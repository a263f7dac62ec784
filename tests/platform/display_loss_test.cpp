// A screen that loses its surfaces (minimised, hidden, renderer reset) and gets them back.

#include <gtest/gtest.h>

#include "platform/host/display_loss.h"

namespace {

using host::DisplayLoss;
using host::DisplayOp;
using host::kDisplayLost;

TEST(DisplayLossTest, NothingIsLostAtFirst) {
  DisplayLoss loss;
  for (auto op :
       {DisplayOp::Flip, DisplayOp::Restore, DisplayOp::GetDC, DisplayOp::CreateSurface}) {
    EXPECT_EQ(loss.Result(op), 0);
  }
}

TEST(DisplayLossTest, AMinimisedWindowFailsUntilNewSurfacesAreMadeInTheVisibleWindow) {
  DisplayLoss loss;
  loss.Lose(false);
  EXPECT_EQ(loss.Result(DisplayOp::Flip), kDisplayLost);
  EXPECT_EQ(loss.Result(DisplayOp::Restore), kDisplayLost);
  EXPECT_EQ(loss.Result(DisplayOp::CreateSurface), kDisplayLost);  // still minimised
  EXPECT_EQ(loss.Result(DisplayOp::Create), 0);
  loss.Show();
  // Visible again, but the old surfaces stay lost: restoring them must not succeed.
  EXPECT_EQ(loss.Result(DisplayOp::Restore), kDisplayLost);
  EXPECT_EQ(loss.Result(DisplayOp::CreateSurface), 0);
  EXPECT_FALSE(loss.Lost());
  EXPECT_EQ(loss.Result(DisplayOp::Flip), 0);
}

TEST(DisplayLossTest, AResetRendererInAVisibleWindowRecoversWithTheNextSurfaces) {
  DisplayLoss loss;
  loss.Lose(true);
  EXPECT_EQ(loss.Result(DisplayOp::GetDC), kDisplayLost);
  EXPECT_EQ(loss.Result(DisplayOp::CreateSurface), 0);
  EXPECT_EQ(loss.Result(DisplayOp::GetDC), 0);
}

}  // namespace
