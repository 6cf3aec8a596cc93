// audio service sources land here.
