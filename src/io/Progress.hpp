// Progress of the row passes over a window: told of every row a pass has finished. The dialogue
// shows none; the command line draws a bar on a terminal from it.
#pragma once

namespace kestov {

class RowProgress {
 public:
  virtual void RowDone() = 0;

 protected:
  ~RowProgress() = default;
};

}  // namespace kestov
