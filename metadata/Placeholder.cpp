// The metadata modules land here, one per container kind.
