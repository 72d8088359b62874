#include "PreviewBackgroundComponent.h"

namespace juce
{

PreviewBackgroundComponent::PreviewBackgroundComponent() {}
PreviewBackgroundComponent::~PreviewBackgroundComponent() {}

void PreviewBackgroundComponent::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    switch (type)
    {
        case 1:
        {
            g.fillAll (Colour (0xffffffffu));
            g.setColour (Colour (0xffccccccu));

            // The grid starts at this component's corner, which sits on the image's corner, so the
            // cells stay aligned with the image wherever it is placed; edge cells are cut.
            const int rows    = h / gridCellSize + (h % gridCellSize != 0 ? 1 : 0);
            const int columns = w / gridCellSize + (w % gridCellSize != 0 ? 1 : 0);

            for (int r = 0; r < rows; ++r)
            {
                for (int c = 0; c < columns; ++c)
                {
                    if ((r % 2) != (c % 2))
                        continue;

                    const int x = c * gridCellSize, y = r * gridCellSize;
                    g.fillRect (x, y, jmin (gridCellSize, w - x), jmin (gridCellSize, h - y));
                }
            }
            break;
        }

        case 2:
        case 3:
            g.fillAll (Colour (colour));
            break;

        default:
            break;
    }
}

} // namespace juce
