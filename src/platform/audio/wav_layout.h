// The chunk layout of a WAV file, checked before a decoder sees it. A decoder trusts the sizes a
// file declares: a 54 KB file that declares four gigabytes of samples makes it ask for four
// gigabytes, and an empty sample chunk hands the converter a null buffer. Here every declared
// size is held against the bytes the file really has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// What is wrong with the file's layout, in words for a log line, or nullopt when it is a RIFF
// WAVE file whose chunks all fit in it, with a format chunk and a non-empty sample chunk.
std::optional<std::string> WavLayoutProblem(std::string_view bytes);

}  // namespace plat
