#pragma once
// Diálogos sem janela numa thread de trabalho (definido com o apresentador,
// em QuorApresentador.cpp).

// Enquanto existe, os diálogos pedidos na thread que o criou não abrem janela
// nem chegam ao apresentador atual: as mensagens vão para a saída de erro e
// toda pergunta fica sem resposta (cancelada), como sem a biblioteca das
// telas. É o que uma thread de trabalho usa em volta de código que pode
// avisar o usuário (uma janela só abre na thread da interface).
class TSemDialogosNestaThread {
public:
    TSemDialogosNestaThread();
    ~TSemDialogosNestaThread();
    TSemDialogosNestaThread(const TSemDialogosNestaThread&) = delete;
    TSemDialogosNestaThread& operator=(const TSemDialogosNestaThread&) = delete;
};

// Enquanto existe, os diálogos pedidos na thread que o criou (uma thread de
// trabalho de uma tela, com a thread da janela atendendo até ela terminar)
// abrem na thread da janela pelo apresentador de lá: a chamada vai para lá e
// a thread de trabalho espera a resposta. Só vale fora da thread da janela.
class TDialogosNaThreadDaJanela {
public:
    TDialogosNaThreadDaJanela();
    ~TDialogosNaThreadDaJanela();
    TDialogosNaThreadDaJanela(const TDialogosNaThreadDaJanela&) = delete;
    TDialogosNaThreadDaJanela& operator=(const TDialogosNaThreadDaJanela&) = delete;
};

// Esta thread tem diálogos guardados para depois (TMensagensGuardadas) ou
// sem janela (TSemDialogosNestaThread): quem a usa não quer janela agora.
bool DialogosRetidosNestaThread();
