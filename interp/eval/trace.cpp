// (empty until its built-ins land)
