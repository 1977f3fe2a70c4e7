/* A library with 1600 bytes of initial-exec TLS, as some libraries have for speed: glibc
   places it in the static TLS block, in the small reserve it keeps for libraries loaded
   after start-up, and refuses to load it when too little of the reserve is left. */
__attribute__((tls_model("initial-exec"))) __thread char initial_exec_block[1600];

char* initial_exec_tls_block(void) { return initial_exec_block; }
