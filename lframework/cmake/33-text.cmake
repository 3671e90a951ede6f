# Text elements (lframework/visual/text, compiled into lf_visual by its
# recursive glob). Their registration with the element factory is a static
# initialiser in a unit nothing else references: force it into every link
# that uses the visual layer, so "Text" nodes of element XML always build.
target_link_options(lf_visual INTERFACE "LINKER:--undefined=lfTextElementFactoryHook")
