// How close two texts are, word for word: twice the words of their longest
// common sequence over the words of both (1 for the same words in the same
// order, 0 for nothing in common), words being what lies between white
// space. bench/text_similarity.py measures with Python's difflib, whose
// ratio is at most this one.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> WordsOf(const std::string& strUtf8);
double WordSimilarity(const std::string& a, const std::string& b);
