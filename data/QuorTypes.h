#pragma once
// Tipos comuns do programa: a exceção única, o tipo de conexão e o texto de
// localização das mensagens.
#include <QString>
#include <exception>
#include <stdexcept>

// Exceção do programa: leva a mensagem já montada (local, frase "Erro ao ...",
// "Erro: ..."), com as linhas unidas por #13.
class EQuor : public std::runtime_error {
public:
    explicit EQuor(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& Mensagem() const noexcept { return m_mensagem; }

private:
    QString m_mensagem;
};

// Texto de uma exceção capturada (a do programa, uma padrão ou outra qualquer).
inline QString TextoDaExcecao(std::exception_ptr erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const EQuor& e) {
        return e.Mensagem();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

// Texto de uma exceção já capturada por referência.
inline QString TextoErro(const std::exception& e)
{
    if (const auto* q = dynamic_cast<const EQuor*>(&e)) return q->Mensagem();
    return QString::fromUtf8(e.what());
}

// Tipo de conexão com o banco.
enum class TTipoConexao : int {
    tcEmbarcado = 0,   // arquivos do servidor junto ao programa (padrão)
    tcInstalado = 1,   // serviço Firebird nesta máquina
    tcRedeWindows = 2, // outra máquina Windows da rede
    tcRedeLinux = 3,   // servidor Linux
};

inline bool ConexaoEmRede(TTipoConexao t)
{
    return t == TTipoConexao::tcRedeWindows || t == TTipoConexao::tcRedeLinux;
}

// Marca do objeto de banco que só lê: TQuorDB db(SoLeitura) (ver TQuorDB).
struct TSoLeitura {
    explicit TSoLeitura() = default;
};
inline constexpr TSoLeitura SoLeitura{};

// Separador das linhas de mensagens e exceções montadas pelo programa.
inline const QString QuebraMensagem = QString(QChar(13));

// "%s - %s: Linha: %s" (classe, método, linha do fonte).
inline QString Local(const QString& classe, const QString& metodo, int linha)
{
    return classe + QStringLiteral(" - ") + metodo + QStringLiteral(": Linha: ") + QString::number(linha);
}

// Exceção de um método com o texto de sempre: o local, a frase "Erro ao ..."
// e "Erro: " + o erro, em linhas.
[[noreturn]] inline void LancaErroMetodo(const QString& classe, const QString& metodo, int linha,
                                         const QString& frase, const QString& erro)
{
    throw EQuor(Local(classe, metodo, linha) + QuebraMensagem + frase + QuebraMensagem + QStringLiteral("Erro: ") +
                erro);
}

// "%s: Linha: %s" (unidade e rotina, para rotinas fora de classes).
inline QString LocalUnidade(const QString& rotina, int linha)
{
    return rotina + QStringLiteral(": Linha: ") + QString::number(linha);
}
