#pragma once
// Processos do sistema operacional: iniciar um programa desanexado (o
// reinício do sistema), esperar um processo pelo seu id, terminá-lo e abrir
// um arquivo ou endereço no programa padrão da máquina.
//
// No Linux a espera usa pidfd_open + poll; sem pidfd (núcleo antigo) consulta
// o processo a cada 50 ms (kill(pid, 0) e o estado em /proc, para que um
// processo que já terminou e ainda não foi recolhido conte como terminado).
#include <QString>
#include <QStringList>
#include <cstdint>

enum class TEsperaProcesso {
    Terminou,       // o processo terminou dentro do prazo
    TempoEsgotado,  // o prazo acabou e o processo continua
    NaoAberto,      // não há processo com esse id (já terminou) ou o id é inválido
};

// Id deste processo.
int64_t IdProcessoAtual();

// Inicia o programa com os argumentos (cada item é um argumento, sem aspas)
// na pasta de trabalho dada (vazia: a atual), sem ligação com este processo:
// ele continua vivo depois que este termina. Devolve true quando o programa
// começou; o id vai em pid quando pedido.
bool IniciaDesanexado(const QString& programa, const QStringList& argumentos, const QString& pastaTrabalho,
                      int64_t* pid = nullptr);

// Existe um processo vivo com esse id? Ids <= 0 nunca existem (kill com id
// negativo falaria com um grupo de processos).
bool ProcessoExiste(int64_t pid);

// Espera o processo terminar, no máximo milissegundos (negativo: 0).
TEsperaProcesso EsperaProcesso(int64_t pid, int milissegundos);

// Termina o processo à força. false quando não existe ou não há permissão.
bool TerminaProcesso(int64_t pid);

// Abre um arquivo (caminho local) ou um endereço ("https://...", "mailto:...")
// no programa padrão da máquina.
bool AbreNoProgramaPadrao(const QString& arquivoOuEndereco);
