#pragma once

#include <memory>

class theComic;

namespace modComicHandler {

// A book record as the loaders take it and give it back, its pages appended.
using ComicPtr = std::shared_ptr<theComic>;

} // namespace modComicHandler
