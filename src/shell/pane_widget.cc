// The Qt shell is being built.
