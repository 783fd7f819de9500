// Dialog, keyboard and printing library.
