/*
 * The code generation trailer of a block source in the conventional layout:
 * this package builds blocks for simulation only.
 */
#ifndef ORVANE_CONVENTIONAL_CG_SFUN_H
#define ORVANE_CONVENTIONAL_CG_SFUN_H
#error \
    "cg_sfun.h: code generation is not part of this package; build the block with MATLAB_MEX_FILE defined (orvane_add_sfunction does)"
#endif
