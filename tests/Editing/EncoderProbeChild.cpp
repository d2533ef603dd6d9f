// The probe program of the encoder tests: what Lumvex's executable answers
// to --heif-probe, and nothing else.
#include "Editing/ImageEncoder.h"

int main(int argc, char** argv)
{
    return ImageEncoder::answerProbe(argc, argv).value_or(3);
}
