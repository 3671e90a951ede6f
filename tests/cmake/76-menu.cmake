# The menu, its box cards, the settings screen and the game-service views
# over the built bundle's menu art, under the headless GL fixture.
lf_add_bundle_gl_test(lf_menu_gl_tests DIR common_gl/menu)
