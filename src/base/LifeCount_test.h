// Counts the constructions and destructions of a fixture class, so that a
// test can show that every object it made has gone.
#pragma once

#include <atomic>

struct TLifeCount {
  std::atomic<int> Created{0};
  std::atomic<int> Destroyed{0};
  int Alive() const { return Created - Destroyed; }
  void Reset() {
    Created = 0;
    Destroyed = 0;
  }
};

template <class TSelf>
struct TCounted {
  static inline TLifeCount Life;
  TCounted() { ++Life.Created; }
  ~TCounted() { ++Life.Destroyed; }
};
