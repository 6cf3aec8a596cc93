// The application controller lands here.
