// id3 service sources land here.
