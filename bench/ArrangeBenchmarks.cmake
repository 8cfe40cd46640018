# The arrange view's repaint costs on a big song (offscreen platform).
if(TARGET trelvo_gui_arrange)
  trelvo_add_gui_benchmark(arrange_bench ArrangeBench.cpp trelvo_gui_arrange)
endif()
