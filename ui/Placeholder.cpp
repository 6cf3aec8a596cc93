// The custom controls land here.
