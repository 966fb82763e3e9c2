/*
 * Holds the constant placement tables of the three depth planes, whose order sets the sequence of
 * tiles.
 */
#include "system/screensaver/WQUWendralPlaneImagePosition.h"

const WQUWendralPlaneImagePosition kWQUWendralFrontPlanePositions[8] = {
    {0.21f, 0.3f}, {-0.26f, 0.5f}, {0.15f, 0.45f}, {-0.1f, 0.5f},
    {0.28f, 0.2f}, {-0.27f, 0.48f}, {0.05f, 0.5f}, {-0.18f, 0.4f},
};

const WQUWendralPlaneImagePosition kWQUWendralMiddlePlanePositions[13] = {
    {-0.6f, 0.2f}, {0.5f, 0.35f}, {-0.3f, 0.25f}, {0.25f, 0.4f}, {-0.5f, 0.15f}, {0.45f, 0.25f}, {-0.6f, 0.35f},
    {0.3f, 0.25f}, {-0.4f, 0.3f}, {0.0f, 0.2f},   {0.6f, 0.4f},  {-0.7f, 0.1f},  {0.1f, 0.3f},
};

const WQUWendralPlaneImagePosition kWQUWendralBackPlanePositions[20] = {
    {-0.6f, 0.2f}, {0.4f, 0.1f},   {-1.3f, 0.4f}, {-0.5f, 0.3f},  {0.7f, 0.05f},  {0.0f, 0.45f}, {-0.95f, 0.15f},
    {-0.2f, 0.1f}, {1.2f, 0.2f},   {0.45f, 0.3f}, {-1.3f, 0.3f},  {0.6f, 0.35f},  {-0.4f, 0.2f}, {1.3f, 0.35f},
    {-0.5f, 0.3f}, {-1.1f, 0.05f}, {0.45f, 0.4f}, {-0.95f, 0.15f}, {0.2f, 0.25f}, {1.2f, 0.2f},
};
