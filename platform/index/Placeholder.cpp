// index service sources land here.
