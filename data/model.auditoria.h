#pragma once
// Log de auditoria: uma linha da tabela AUDITORIA para cada mudança que um
// usuário faz. registra nunca lança: uma falha fica só em ".\Erros.log".
#include <QDate>
#include <QString>
#include <memory>

class QStandardItemModel;

class IAuditoriaModel {
public:
    virtual ~IAuditoriaModel() = default;
    // Tabela, campo, valor antigo, valor novo e identificação; true quando a
    // linha foi gravada. Textos maiores que a coluna são cortados.
    virtual bool registra(const QString& tabela, const QString& campo, const QString& valorAntigo,
                          const QString& valorNovo, const QString& identificacao) = 0;
    // Enche o destino com as linhas do período (os dois dias inclusive),
    // filtradas pelo texto da identificação, da mais nova para a mais antiga.
    // Colunas: DATA, HORA, IDENTIFICACAO, TABELA, CAMPO, VALOR_ANTIGO,
    // VALOR_NOVO, USUARIO (o cabeçalho de cada coluna é o nome do campo).
    // Erro do banco lança EQuor.
    virtual void get(QStandardItemModel& destino, const QString& busca, const QDate& dataInicial,
                     const QDate& dataFinal) = 0;
};

class TAuditoriaModel final : public IAuditoriaModel {
public:
    bool registra(const QString& tabela, const QString& campo, const QString& valorAntigo, const QString& valorNovo,
                  const QString& identificacao) override;
    void get(QStandardItemModel& destino, const QString& busca, const QDate& dataInicial,
             const QDate& dataFinal) override;

    // Tamanhos das colunas de AUDITORIA.
    static constexpr int TamanhoUsuario = 30;
    static constexpr int TamanhoIdentificacao = 512;
    static constexpr int TamanhoTabela = 30;
    static constexpr int TamanhoCampo = 30;
    static constexpr int TamanhoValor = 120;
};

std::shared_ptr<IAuditoriaModel> NovoAuditoriaModel();
