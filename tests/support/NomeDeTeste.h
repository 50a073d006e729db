#pragma once

// Nome de teste do GoogleTest (só letras e dígitos ASCII) a partir da
// descrição de um caso de uma tabela: "conexão cortada antes da resposta"
// vira "ConexaoCortadaAntesDaResposta". Cada caso de uma tabela que vira um
// teste próprio (um processo no ctest) leva assim o nome que a descrição já dá.
#include <QString>

#include <string>

inline std::string NomeDeTeste(const QString& descricao)
{
    const QString decomposta = descricao.normalized(QString::NormalizationForm_D);
    std::string nome;
    bool maiuscula = true;
    for (const QChar c : decomposta) {
        const char16_t u = c.unicode();
        const bool letraOuDigito = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!letraOuDigito) {
            // Os acentos soltos pela decomposição não separam palavras.
            if (u < 128) maiuscula = true;
            continue;
        }
        nome += char(maiuscula ? QChar(c).toUpper().unicode() : u);
        maiuscula = false;
    }
    return nome;
}
