// The video processing jobs land here.
