#include "game/answersearch.h"

#include <gtest/gtest.h>

TEST(AnswerSearch, EmptyPlaylistFindsNothing) {
    EXPECT_TRUE(game::TrackSearchIndex(QList<MusicData::Track>{}).Search(QStringLiteral("x"), 50).empty());
}
