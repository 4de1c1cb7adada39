// The formats library gets its first sources soon; an empty unit keeps the target valid.
