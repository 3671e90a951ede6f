#pragma once
// Rules of single screens that the general layout check cannot state, read
// from the element tree as last drawn (logic units). Each returns one line
// per broken rule, empty when the screen keeps them:
//  - the result card fits what it shows: the empty band under its last
//    row is at most twice the band above its first row, and the home and
//    replay buttons sit on its bottom edge;
//  - the revive offer's score caption sits with its number: the gap
//    between the caption's text and the coin and number row is at most the
//    text's height;
//  - the more-games names share the list's size: a name that fits its text
//    place at the list's size is drawn at it, a longer one is shrunk, never
//    drawn larger.

#include <string>
#include <vector>

class MoreGamesBanner;
class ResultScreen;
class ReviveScreen;

namespace tour {

std::vector<std::string> resultCardFaults(ResultScreen* screen);
std::vector<std::string> reviveCaptionFaults(ReviveScreen* screen);
std::vector<std::string> moreGamesNameFaults(MoreGamesBanner* list);

}  // namespace tour
