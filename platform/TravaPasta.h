#pragma once
// Trava exclusiva entre os programas da máquina, por um arquivo de trava:
// enquanto um processo a tem, nenhum outro a pega. O sistema solta a trava
// quando o processo termina, de qualquer jeito (queda, kill -9): a trava
// nunca fica presa por um processo que morreu. O arquivo fica na pasta
// depois de solto (apagá-lo abriria uma janela em que dois processos
// travam arquivos diferentes com o mesmo nome).
//
// No Linux, flock() sobre o arquivo aberto só para este processo (não passa
// às ferramentas que ele inicia); no Windows, LockFileEx.
//
// Dentro de um processo a trava é uma só por arquivo: pedir de novo a que
// este processo já tem devolve a mesma, e ela solta quando a última cópia
// é liberada.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TTravaPasta {
public:
    ~TTravaPasta();
    TTravaPasta(const TTravaPasta&) = delete;
    TTravaPasta& operator=(const TTravaPasta&) = delete;

    const QString& Arquivo() const { return m_arquivo; }

    // Pega a trava do arquivo (criado quando falta), esperando até esperaMs
    // por quem a tem (0: só tenta). `desistir`, quando dado, é consultado a
    // cada tentativa e encerra a espera. Nulo quando não pegou; `erro`
    // recebe então o motivo quando o arquivo nem pôde ser aberto (vazio
    // quando a trava está com outro processo).
    static std::shared_ptr<TTravaPasta> Pega(const QString& arquivo, int esperaMs,
                                             const std::function<bool()>& desistir = {}, QString* erro = nullptr);

private:
    explicit TTravaPasta(const QString& arquivo) : m_arquivo(arquivo) {}
    QString m_arquivo;
    intptr_t m_descritor = -1;
};
