// fsync for the unit tests under node (NODERAWFS): emscripten 3.1.6's own fd_sync, built with
// ASYNCIFY, looks for a mount on the stream that NODERAWFS streams do not have and throws. This
// one syncs the host file behind the stream, as the desktop's fsync does.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS'],
  fd_sync: function(fd) {
    var stream;
    try {
      stream = SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      return 8;  // EBADF
    }
    if (typeof stream.nfd !== 'number') return 0;
    try {
      require('fs').fsyncSync(stream.nfd);
    } catch (e) {
      return 29;  // EIO
    }
    return 0;
  },
});
